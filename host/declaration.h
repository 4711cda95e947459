// Member declarations as the host language writes them, and their reading.
#pragma once

#include <string>
#include <vector>

namespace ref {

enum class Type { None, Integer, Boolean, Single, Double, Color, String, Object };

struct Param {
  std::string name;
  std::string typeName;  // as written
  Type type = Type::None;
  bool byref = false;
};

struct Declaration {
  std::string name;
  std::vector<Param> params;
  std::string resultName;  // as written, "" for none
  Type result = Type::None;
};

// Parses "Name(a as integer, byref b as string) as double". Type names are
// matched in any letter case; a name that is not a built-in type is an object
// type (class names). Returns false with a message on text it cannot read.
bool ParseDeclaration(const std::string& text, Declaration* out, std::string* error);
Type TypeFromName(const std::string& typeName);
// The text with ASCII letters in lower case: names that match in any letter
// case ("Picture", "CFStringXKZ", "As") compare in this form.
std::string Lower(const std::string& text);

// The host's own classes, as a program writes them: "Picture", "Window",
// "FolderItem" and "Application", the ones a plug-in may extend, then
// "MemoryBlock", "Object" and "Graphics". The class of that name in any
// letter case, as written there; "" when the host has none of that name.
std::string HostClassNamed(const std::string& name);
// One of the host classes a plug-in may extend (Picture, window, folderitem,
// application), in any letter case.
bool IsExtensibleHostClass(const std::string& name);

}  // namespace ref
