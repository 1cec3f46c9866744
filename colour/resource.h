#pragma once
#include "base/resfmt.h"
// Module: sorvres.dll
#define IDS_CLR_INK_UNKNOWN 14339  // name of an ink or Hexachrome colour the books lack
HALVO_RESOURCE_FORMAT(IDS_CLR_INK_UNKNOWN, "d")
#define IDS_CLR_NO_INK 14341         // the colour of ink number 0
#define IDS_CLR_USERINKS_NAME 14385  // palette name of "userinks.cpl"
#define IDS_CLR_USER_PALETTE 14474   // file name of a new user palette in the custom directory
#define IDS_CLR_HEX_BUILTIN 14625    // the one built-in Hexachrome colour
#define IDS_CLR_USERINK_BLACK 15115  // the five default user inks
#define IDS_CLR_USERINK_RED 15116
#define IDS_CLR_USERINK_GREEN 15117
#define IDS_CLR_USERINK_BLUE 15118
#define IDS_CLR_USERINK_WHITE 15119
#define IDS_CLR_CAT_OTHER 14665  // the manufacturer entry just past the catalogue's
// The next two are also the scanner program's profile-list entries, whose
// texts the resource library has from the main dialog's table.
#define IDS_CLR_CLASS_DEVICE 14796       // the name of the monitor and scanner classes
#define IDS_CLR_CLASS_COMPOSITE 14801    // the name of the composite printer class
#define IDS_CLR_CLASS_SEPARATIONS 14802  // the name of the separations printer class
#define IDS_CLR_CAT_CUSTOM 14832         // the manufacturer entry two past the catalogue's
#define IDS_CLR_CAT_UNKNOWN 14837        // a model without a text; the "no profile" manufacturer
#define IDS_CLR_CAT_UNCALIBRATED 14838   // the "no profile" model
#define IDS_CLR_ENGINE_FAILED 14821      // the colour-profile engine could not be started
#define IDS_CLR_SYSPROF_CAPTION 14723    // caption of the system profile's box
#define IDS_CLR_SYSPROF_MISSING 14824    // the system profile cannot be opened
#define IDS_CLR_WARN_OPEN 14469          // the warning box's text of a file that cannot be opened
#define IDS_CLR_WARN_CREATE 14470        // ... that cannot be created
#define IDS_CLR_WARN_OTHER 14471         // ... of any other fault
#define IDS_CLR_WARN_CAPTION 14472       // the warning box's caption
#define IDS_CLR_WARN_FORMAT 14473        // the warning box's text: the fault's text, then the file
HALVO_RESOURCE_FORMAT(IDS_CLR_WARN_FORMAT, "ss")
