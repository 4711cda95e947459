' plugins: lattice
' NewCFStringXKZ answers Nil on Windows, and converting Nil to a String stops
' the program. Tested for Nil first, the same program runs on both systems.
Dim c As CFStringXKZ = NewCFStringXKZ("hello")
Dim s As String = "hello"
If Not (c Is Nil) Then s = c
Print s
' Output:
' hello
