' plugins: lattice
' On Windows the CoreFoundation classes answer fixed values, so a program
' written for Mac OS X runs unchanged and can tell that nothing is there. The
' plain fields of an object (Handle, Release, Lasterror) keep what is stored.
Dim s As CFStringXKZ = NewCFStringXKZ("hello")
If s Is Nil Then Print "NewCFStringXKZ: Nil"
Dim c As CFStringXKZ = "hello"
If Not (c Is Nil) And c.Str = "" Then Print "a string assigned: a new object, its Str empty"
Dim o As CFStringXKZ = New CFStringXKZ
Print o.Compare(o), o.SmallestEncoding, o.Find(o)
o.Handle = 42
Print o.Handle
Dim e As CFObjectXKZ = New CFObjectXKZ
Dim a As CFMutableArrayXKZ = New CFMutableArrayXKZ
a.Append(e)
Print a.Count
Print kCFCharacterSetLetter
If App.MainBundleXKZ Is Nil Then Print "MainBundleXKZ: Nil"
' Output:
' NewCFStringXKZ: Nil
' a string assigned: a new object, its Str empty
' -2 -1 -1
' 42
' 0
' 5
' MainBundleXKZ: Nil
