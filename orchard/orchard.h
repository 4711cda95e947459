// Orchard: the records each part of the plug-in hands to PluginEntry.
#pragma once
#include "frame/records.h"

// classes.cpp
extern ClassDefinition aliasInfoClass;
extern ClassDefinition cgSessionClass;
extern ClassDefinition permissionsClass;
extern ClassDefinition folderChangedNotificationClass;

// extensions.cpp
extern ClassDefinition windowExtension;
extern ClassDefinition folderItemExtension;
extern MethodDefinition globalMethods[17];
