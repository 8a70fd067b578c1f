type=edge
corner_ctleft=60 720
corner_ctright=60 720
margin=60 0 60 0
