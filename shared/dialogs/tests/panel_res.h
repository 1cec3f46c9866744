// Numbers of the panel tests' own resources (the test program's module):
// dialog templates whose captions the plug-in dialog reads, and their controls.
#pragma once

#define IDD_PANEL_PLAIN 400       // plain template, caption "Plain caption", a font
#define IDD_PANEL_EXT 401         // extended template, caption "Extended caption"
#define IDD_PANEL_MENU_ID 402     // menu by number and a class name before the caption
#define IDD_PANEL_MENU_NAME 403   // menu by name and a class by number
#define IDD_PANEL_NO_CAPTION 404  // no caption
#define IDD_PANEL_CUT 405         // raw: the caption runs to the resource's end unended
#define IDD_PANEL_CUT_MENU 406    // raw: the menu name runs to the resource's end
#define IDD_PANEL_TINY 407        // raw: three bytes
#define IDD_PANEL_MISSING 499     // no such template

#define IDC_PANEL_BUTTON 1101
#define IDC_PANEL_EDIT 1102
