// The four listener classes. On Windows nothing can be listened to: every
// Listen stores -1 in Lasterror, Available stays false, and no event is ever
// raised. The properties are plain storage in the instance.
#include "frame/stubs.h"
#include "tidings.h"

namespace {

// Each listener class finds its data through its own record, so the routines
// below are instantiated once per class.
template <ClassDefinition& Class>
CarbonListenerData* ListenerData(HostObject object) {
  return InstanceData<CarbonListenerData>(Class, object);
}

template <ClassDefinition& Class>
void ConstructListener(HostObject object) {
  ListenerData<Class>(object)->lasterror = -1;
}

template <ClassDefinition& Class>
void Listen(HostObject object) {
  ListenerData<Class>(object)->lasterror = -1;
}

// The tablet fields hold one reference each (the host's field setter took
// it); nothing else gives them back.
template <ClassDefinition& Class>
void DestroyListener(HostObject object) {
  CarbonListenerData* data = ListenerData<Class>(object);
  ReleaseHeld(&data->tabletPoint);
  ReleaseHeld(&data->tabletProximity);
}

// Single properties: the 4 bytes at the field's fixed offset, unconverted.
// The param word holds the same offset and is not used.
template <ClassDefinition& Class, float CarbonListenerData::*Field>
float GetSingle(HostObject object, uint32_t) {
  return ListenerData<Class>(object)->*Field;
}

template <ClassDefinition& Class, float CarbonListenerData::*Field>
void SetSingle(HostObject object, uint32_t, float value) {
  ListenerData<Class>(object)->*Field = value;
}

// In the table below, the routines of one Single field of the class at hand.
#define SINGLE_GETTER(field) ROUTINE((GetSingle<Class, &CarbonListenerData::field>))
#define SINGLE_SETTER(field) ROUTINE((SetSingle<Class, &CarbonListenerData::field>))

// The same fourteen rows for each 64-byte listener class, each class with
// its own Single routines.
template <ClassDefinition& Class>
PropertyDefinition listenerProperties[] = {
    PROPERTY("Status", "Lasterror", "Integer", 0, kDirectField, kDirectField, 12),
    PROPERTY("Status", "Available", "Boolean", 0, kDirectField, nullptr, 16),
    PROPERTY("Tablet", "Tablet", "Boolean", 0, kDirectField, kDirectField, 8),
    PROPERTY("Tablet", "TabletPoint", "CarbonEventsTabletPointXKZ", 0, kDirectField, kDirectField, 0),
    PROPERTY("Tablet", "TabletProximity", "CarbonEventsTabletProximityXKZ", 0, kDirectField, kDirectField, 4),
    PROPERTY("Mouse", "MouseX", "Single", 0, SINGLE_GETTER(mouseX), SINGLE_SETTER(mouseX), 28),
    PROPERTY("Mouse", "MouseY", "Single", 0, SINGLE_GETTER(mouseY), SINGLE_SETTER(mouseY), 32),
    PROPERTY("Mouse", "MouseDeltaX", "Single", 0, SINGLE_GETTER(mouseDeltaX), SINGLE_SETTER(mouseDeltaX), 36),
    PROPERTY("Mouse", "MouseDeltaY", "Single", 0, SINGLE_GETTER(mouseDeltaY), SINGLE_SETTER(mouseDeltaY), 40),
    PROPERTY("Mouse", "MouseModifierKeys", "Integer", 0, kDirectField, kDirectField, 44),
    PROPERTY("Mouse", "MouseButton", "Integer", 0, kDirectField, kDirectField, 48),
    PROPERTY("Mouse", "MouseClickCount", "Integer", 0, kDirectField, kDirectField, 52),
    PROPERTY("Mouse", "MouseChord", "Integer", 0, kDirectField, kDirectField, 56),
    PROPERTY("Mouse", "EventCount", "Integer", 0, kDirectField, kDirectField, 60),
};

// --- CarbonMonitorEventsXKZ

MethodDefinition monitorMethods[] = {
    METHOD(Listen<monitorEventsClass>, nullptr, "Listen", 0),
};

EventDefinition monitorEvents[] = {
    {"KeyboardRawKeyDown(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean", 0},
    {"KeyboardRawKeyRepeat(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean", 0},
    {"KeyboardRawKeyUp(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean", 0},
    {"KeyboardRawKeyModifiersChanged(modifierkeys as integer) as boolean", 0},
    {"MouseDown(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MouseUp(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MouseMoved(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single) as boolean", 0},
    {"MouseDragged(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MouseWheelMoved(modifierKeys as integer, axis as integer, delta as integer) as boolean", 0},
};

// --- CarbonApplicationEventsXKZ

MethodDefinition applicationMethods[] = {
    METHOD(Listen<applicationEventsClass>, nullptr, "Listen", 0),
    METHOD(ReturnsNil, nullptr, "CreateTypeStringWithOSType(ostype as string) as CFStringXKZ", 0),
};

EventDefinition applicationEvents[] = {
    {"ApplicationActived", 0},
    {"ApplicationDeactived", 0},
    {"ApplicationLaunched(ProcessSerial as memoryblock)", 0},
    {"ApplicationTerminated(ProcessSerial as memoryblock)", 0},
    {"ApplicationSwitched(ProcessSerial as memoryblock)", 0},
    {"VolumeMounted(VolumeRefNum as integer)", 0},
    {"VolumeUnmounted(VolumeRefNum as integer)", 0},
    {"ServiceCopy(Scrap as CarbonEventsScrapXKZ) as boolean", 0},
    {"ServicePaste(Scrap as CarbonEventsScrapXKZ) as boolean", 0},
    {"ServiceGetTypes(copytypes as CFMutableArrayXKZ, pastetypes as CFMutableArrayXKZ) as boolean", 0},
    {"ServicePerform(Scrap as CarbonEventsScrapXKZ, MessageName as CFStringXKZ, UserData as CFStringXKZ) as boolean", 0},
    {"MouseWheelMoved(modifierKeys as integer, axis as integer, delta as integer) as boolean", 0},
    {"HotKeyPressed(signature as integer, id as integer)", 0},
    {"HotKeyReleased(signature as integer, id as integer)", 0},
    {"ApplicationGetDockTileMenu as integer", 0},
    {"ProcessCommand(AttributeFlags as integer, CommandId as integer, Handle as integer, Index as integer) as boolean", 0},
    {"KeyboardRawKeyDown(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean", 0},
    {"KeyboardRawKeyRepeat(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean", 0},
    {"KeyboardRawKeyUp(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean", 0},
    {"KeyboardRawKeyModifiersChanged(modifierkeys as integer) as boolean", 0},
    {"ApplicationHidden", 0},
    {"ApplicationShown", 0},
    {"ApplicationSystemUIModeChanged(SystemUIMode as integer)", 0},
    {"MouseDown(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MouseUp(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MouseMoved(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single) as boolean", 0},
    {"MouseDragged(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MenuPopulate(MenuHandle as integer)", 0},
    {"ApplicationQuit", 0},
};

// --- CarbonWindowsEventsXKZ

// The window is neither read nor retained; the handle is not read.
void ListenOnWindow(HostObject object, HostWindow) {
  ListenerData<windowsEventsClass>(object)->lasterror = -1;
}

void ListenOnWindowsHandle(HostObject object, int32_t) {
  ListenerData<windowsEventsClass>(object)->lasterror = -1;
}

MethodDefinition windowsMethods[] = {
    METHOD(ListenOnWindow, nullptr, "Listen(win as window)", 0),
    METHOD(ListenOnWindowsHandle, nullptr, "ListenOnWindowsHandle(windowHandle as integer)", 0),
};

EventDefinition windowsEvents[] = {
    {"WindowToolbarButtonClicked as boolean", 0},
    {"WindowBoundsChanging(original as object, previous as object, current as object, flags as integer)", 0},
    {"MouseWheelMoved(modifierKeys as integer, axis as integer, delta as integer) as boolean", 0},
    {"WindowExpand", 0},
    {"WindowExpandAll", 0},
    {"WindowClose", 0},
    {"WindowCloseAll", 0},
    {"WindowZoom", 0},
    {"WindowZoomAll", 0},
    {"WindowCollapse", 0},
    {"WindowCollapseAll", 0},
    {"WindowShowing", 0},
    {"WindowHiding", 0},
    {"WindowShown", 0},
    {"WindowHidden", 0},
    {"WindowCollapsing", 0},
    {"WindowCollapsed", 0},
    {"WindowExpanding", 0},
    {"WindowExpanded", 0},
    {"WindowZoomed", 0},
    {"MouseDown(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MouseUp(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"MouseMoved(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single) as boolean", 0},
    {"MouseDragged(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single, button as integer, clickcount as integer, MouseChord as integer) as boolean", 0},
    {"WindowTransitionStarted(TransitionAction as integer, TransactionEffect as integer)", 0},
    {"WindowTransitionCompleted(TransitionAction as integer, TransactionEffect as integer)", 0},
    {"WindowRestoreFromDock as boolean", 0},
};

// --- CarbonSystemEventsXKZ

CarbonStatusData* StatusData(HostObject object) {
  return InstanceData<CarbonStatusData>(systemEventsClass, object);
}

void ConstructSystemEvents(HostObject object) { StatusData(object)->lasterror = -1; }

void ListenSystemEvents(HostObject object) { StatusData(object)->lasterror = -1; }

PropertyDefinition systemProperties[] = {
    PROPERTY("Status", "Lasterror", "Integer", 0, kDirectField, kDirectField, 0),
    PROPERTY("Status", "Available", "Boolean", 0, kDirectField, nullptr, 4),
};

MethodDefinition systemMethods[] = {
    METHOD(ListenSystemEvents, nullptr, "Listen", 0),
};

EventDefinition systemEvents[] = {
    {"TimeDateChanged", 0},
    {"UserSessionActivated", 0},
    {"UserSessionDeactivated", 0},
};

}  // namespace

#define LISTENER_CLASS(record, name, methods, events)                                   \
  ClassRecord(name, nullptr, sizeof(CarbonListenerData), ROUTINE(ConstructListener<record>), \
              ROUTINE(DestroyListener<record>), listenerProperties<record>,             \
              COUNT_OF(listenerProperties<record>), methods, COUNT_OF(methods), events, COUNT_OF(events), 0)

ClassDefinition monitorEventsClass =
    LISTENER_CLASS(monitorEventsClass, "CarbonMonitorEventsXKZ", monitorMethods, monitorEvents);
ClassDefinition applicationEventsClass = LISTENER_CLASS(
    applicationEventsClass, "CarbonApplicationEventsXKZ", applicationMethods, applicationEvents);
ClassDefinition windowsEventsClass =
    LISTENER_CLASS(windowsEventsClass, "CarbonWindowsEventsXKZ", windowsMethods, windowsEvents);

ClassDefinition systemEventsClass =
    ClassRecord("CarbonSystemEventsXKZ", nullptr, sizeof(CarbonStatusData),
                ROUTINE(ConstructSystemEvents), ROUTINE(DoesNothing), systemProperties,
                COUNT_OF(systemProperties), systemMethods, COUNT_OF(systemMethods), systemEvents,
                COUNT_OF(systemEvents), 0);
