' Turns a picture a quarter to the right through Gyre and reads it back.
Dim p As Picture = NewPicture(4, 3)
p.Pixel(0, 0) = &cFF0000
Dim r As Picture = p.Rotate90XKZ
Print r.Width, r.Height, r.Pixel(2, 0) = &cFF0000
