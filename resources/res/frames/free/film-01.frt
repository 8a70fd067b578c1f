type=edge
corner_upmid=720 60
corner_btmid=720 60
margin=0 60 0 60
