type=crop
margin=30 30 30 130
