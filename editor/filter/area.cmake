# The colour and curve arithmetic of the filter framework is specified in single
# precision in a fixed order: no fused multiply-add.
target_compile_options(${LV_TARGET} PRIVATE -ffp-contract=off)
