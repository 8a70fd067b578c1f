format=png
type=stretch
margin=40 40 36 36
zorder=0
