// Command ids of the numeric box's context menu, for the menu resource and the
// code; the units submenu's items carry their unit ids.
#pragma once

#define ID_NUMBOX_DEFAULTUNIT 50
#define ID_NUMBOX_FULLEDIT 53248
#define ID_NUMBOX_HELP 53251
#define ID_NUMBOX_PROPERTIES 53252
// The What's-This item of the product dialogs' context menus.
#define ID_WHATS_THIS 53361
#define ID_DIALOG_HELP 53360
