' plugins: gyre
' CloneXKZ copies a picture into a new 32-bit picture, at its own scale:
' sized larger, the copy fills the top-left corner. BitmapXKZ answers a kind-5
' picture itself, and any other (a 32-bit picture too) as a new copy.
Dim p As Picture = LoadPicture("sample.png")
Dim c As Picture = p.CloneXKZ
Print c.Width, c.Height
If Not (c Is p) Then Print "CloneXKZ: a new picture"
Dim big As Picture = p.CloneXKZ(200, 120)
Print big.Width, big.Height
If big.Pixel(0, 0) = p.Pixel(0, 0) And big.Pixel(159, 99) = p.Pixel(159, 99) Then Print "p in the top-left corner, unscaled"
Dim none As Picture = p.CloneXKZ(0, 120)
If none Is Nil Then Print "CloneXKZ(0, 120): Nil"
Dim k As Picture = NewPicture(4, 3, "kind5")
Dim same As Picture = k.BitmapXKZ
If same Is k Then Print "BitmapXKZ of a kind-5 picture: the picture itself"
Dim copy As Picture = p.BitmapXKZ
If Not (copy Is p) Then Print "BitmapXKZ of a 32-bit picture: a new copy"
' Output:
' 160 100
' CloneXKZ: a new picture
' 200 120
' p in the top-left corner, unscaled
' CloneXKZ(0, 120): Nil
' BitmapXKZ of a kind-5 picture: the picture itself
' BitmapXKZ of a 32-bit picture: a new copy
