' Reads a picture by a path relative to this program's own folder, from
' whatever folder plughost was started in.
Dim p As Picture = LoadPicture("../../../../gyre/tests/data/grid8x4.bmp")
Print p.Width, p.Height
