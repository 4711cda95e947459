' plugins: gyre
' A 160 x 100 picture turned a quarter turn is 100 x 160. NewPicture stands for
' the host's own: a new picture the program makes.
Dim p As Picture = NewPicture(160, 100)
Dim q As Picture = p.Rotate90XKZ
Print q.Width, q.Height
' Output:
' 100 160
