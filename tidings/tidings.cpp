// Tidings: the programming interface of the Carbon event manager. On Windows
// nothing listens or fires; the classes keep their data so that programs
// written against them run unchanged.
#include "tidings.h"

#include "frame/bindings.h"
#include "frame/plugin.h"

// The record classes first: the listeners' declarations name them.
void PluginEntry() {
  RegisterClassForHost(&scrapClass);
  RegisterClassForHost(&tabletPointClass);
  RegisterClassForHost(&tabletProximityClass);
  RegisterClassForHost(&monitorEventsClass);
  RegisterClassForHost(&applicationEventsClass);
  RegisterClassForHost(&systemEventsClass);
  RegisterClassForHost(&windowsEventsClass);
  RegisterClassForHost(&hotKeyClass);
  RegisterClassForHost(&timerClass);
  RegisterClassForHost(&idleTimerClass);
}
