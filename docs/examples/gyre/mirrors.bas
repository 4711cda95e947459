' plugins: gyre
' VMirrorXKZ, HMirrorXKZ and MirrorXKZ make a new picture; the ...PictureXKZ
' mirrors change the picture itself, and only a 32-bit one: not a 24-bit or a
' kind-5 picture, of which the other mirrors make a 32-bit one.
Dim p As Picture = NewPicture(3, 2)
p.Pixel(0, 0) = &cFF0000
Dim v As Picture = p.VMirrorXKZ
If v.Pixel(0, 1) = &cFF0000 Then Print "VMirrorXKZ: bottom left"
Dim h As Picture = p.HMirrorXKZ
If h.Pixel(2, 0) = &cFF0000 Then Print "HMirrorXKZ: top right"
Dim m As Picture = p.MirrorXKZ
If m.Pixel(2, 1) = &cFF0000 Then Print "MirrorXKZ: bottom right"
Dim done As Boolean = p.HMirrorPictureXKZ
If done And p.Pixel(2, 0) = &cFF0000 Then Print "HMirrorPictureXKZ: p itself, now top right"
Dim old As Picture = NewPicture(3, 2, "24")
done = old.HMirrorPictureXKZ
If Not done Then Print "a 24-bit picture: False, left as it was"
Dim k As Picture = NewPicture(3, 2, "kind5")
k.Pixel(0, 0) = &cFF0000
If Not k.HMirrorPictureXKZ And k.Pixel(0, 0) = &cFF0000 Then Print "a kind-5 picture: False, left as it was"
Dim c As Picture = old.HMirrorXKZ
Print c.Width, c.Height
If k.HMirrorXKZ.Pixel(2, 0) = &cFF0000 Then Print "HMirrorXKZ of the kind-5 picture: top right"
' Output:
' VMirrorXKZ: bottom left
' HMirrorXKZ: top right
' MirrorXKZ: bottom right
' HMirrorPictureXKZ: p itself, now top right
' a 24-bit picture: False, left as it was
' a kind-5 picture: False, left as it was
' 3 2
' HMirrorXKZ of the kind-5 picture: top right
