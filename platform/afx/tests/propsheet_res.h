// Numbers of the property-sheet tests' page templates and controls.
#pragma once

#define IDD_PAGE_A 300
#define IDD_PAGE_B 301
#define IDD_PAGE_C 302

#define IDC_PAGE_CHECK 3001   // a check box that the data exchange moves
#define IDD_PAGE_BIGFONT 304  // a page in a font larger than the sheet's
#define IDC_PAGE_EDGE 3002    // a control at that page's right and bottom edges
