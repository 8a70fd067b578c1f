format=png
reference_size=720
corner=80 80 80 80
margin=80 80 80 80
resize=justify
