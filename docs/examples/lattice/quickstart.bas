' plugins: lattice
' A time value keeps what it is made with.
Dim t As CFAbsoluteTimeXKZ = NewCFAbsoluteTimeXKZ(1.5)
Print t.Value
' Output:
' 1.5
