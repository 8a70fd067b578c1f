reference_size=300
corner=60 60 60 60
margin=60 60 60 60
