Dim p As Picture = NewPicture(4, 3)
Print p.SpinXKZ
