' plugins: gyre
' The quarter turns of a 3 x 2 picture whose top-left pixel is red. Rotate90XKZ
' turns clockwise: that corner goes to the top right. The picture itself stays
' as it was.
Dim p As Picture = NewPicture(3, 2)
p.Pixel(0, 0) = &cFF0000
Dim q As Picture = p.Rotate90XKZ
Print q.Width, q.Height
If q.Pixel(1, 0) = &cFF0000 Then Print "Rotate90XKZ: top right"
Dim h As Picture = p.Rotate180XKZ
Print h.Width, h.Height
If h.Pixel(2, 1) = &cFF0000 Then Print "Rotate180XKZ: bottom right"
Dim t As Picture = p.Rotate270XKZ
Print t.Width, t.Height
If t.Pixel(0, 2) = &cFF0000 Then Print "Rotate270XKZ: bottom left"
If p.Pixel(0, 0) = &cFF0000 Then Print "p: unchanged"
' Output:
' 2 3
' Rotate90XKZ: top right
' 3 2
' Rotate180XKZ: bottom right
' 2 3
' Rotate270XKZ: bottom left
' p: unchanged
