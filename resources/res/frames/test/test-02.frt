format=png
type=edge
corner_upmid=400 40
corner_btmid=400 40
margin=0 40 0 40
