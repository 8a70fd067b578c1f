reference_size=720
corner=70 70 70 70
margin=70 70 70 70
resize=stile
