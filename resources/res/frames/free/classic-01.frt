reference_size=720
corner=90 90 90 90
margin=90 90 90 90
