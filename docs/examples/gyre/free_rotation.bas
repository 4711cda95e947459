' plugins: gyre
' RotateXKZ turns the 160 x 100 sample by any angle, the same way as
' Rotate90XKZ, onto a canvas just large enough; what the turned picture does
' not cover is the background, without its high byte.
Dim p As Picture = LoadPicture("sample.png")
Print p.Width, p.Height
Dim q As Picture = p.RotateXKZ(30, &c0000FF)
Print q.Width, q.Height
If q.Pixel(0, 0) = &c0000FF Then Print "top-left corner: the background"
Dim a As Picture = p.RotateXKZ(30, &cFF0000FF)
If a.Pixel(0, 0) = &c0000FF Then Print "&cFF0000FF gives the same background"
Dim r As Picture = p.RotateXKZ(-90, &c000000)
Print r.Width, r.Height
Dim w As Picture = p.RotateXKZ(360, &c000000)
Print w.Width, w.Height
' Output:
' 160 100
' 189 167
' top-left corner: the background
' &cFF0000FF gives the same background
' 100 160
' 160 100
