type=stretch
margin=60 60 60 60
background=fill
