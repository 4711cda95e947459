// Orchard: Mac OS X utility classes, window and folder item extensions and
// global methods. On Windows the classes keep their data and the members that
// need the Mac facility answer neutral values.
#include "frame/plugin.h"
#include "orchard.h"

void PluginEntry() {
  host::REALenterMovies();

  // Classes first: the extensions and global methods return their types.
  RegisterClassForHost(&aliasInfoClass);
  RegisterClassForHost(&cgSessionClass);
  RegisterClassForHost(&permissionsClass);
  RegisterClassForHost(&folderChangedNotificationClass);

  PluginRegisterClassExtension(&windowExtension);
  PluginRegisterClassExtension(&folderItemExtension);

  RegisterGlobalMethods(globalMethods);
}
