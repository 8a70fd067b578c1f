format=png
reference_size=720
corner=60 60 60 60
margin=60 60 60 60
resize=stretch
background=file:wood-01-bg.svg
