' plugins: gyre
' A 160 x 100 picture turned a quarter turn is 100 x 160. NewPicture is the
' stand-in of plughost run for what the host itself gives a program: a new
' picture of its own.
Dim p As Picture = NewPicture(160, 100)
Dim q As Picture = p.Rotate90XKZ
Print q.Width, q.Height
' Output:
' 100 160
