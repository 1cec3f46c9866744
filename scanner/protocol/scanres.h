// The texts of the scanner protocols and the scanner test in the resource
// library (sorvres.dll): the protocol layer's own numbers, which the
// program's resource header takes over for the library's .rc files.
#pragma once
#include "base/resfmt.h"

// The caption of the program's boxes, the test's questions among them.
#define IDS_SORVANE_CAPTION 409

// The scanner test's message: what failed, then the step.
#define IDS_TEST_FAILED 27490
HALVO_RESOURCE_FORMAT(IDS_TEST_FAILED, "ss")
#define IDS_TEST_GET_FAILED 27493    // what failed: reading a value
#define IDS_TEST_SCAN 27505          // the step: the test scan
#define IDS_TEST_SET_FAILED 27491    // what failed: setting a value
#define IDS_TEST_OTHER_FAILED 27494  // what failed: any other request
#define IDS_TEST_LAYOUT 27495        // the tests and steps of the profile
#define IDS_TEST_RESOLUTION 27496
#define IDS_TEST_GENERAL 27497
#define IDS_TEST_PIXEL_TYPES 27498
#define IDS_TEST_STEP_FEEDER 27502
#define IDS_TEST_STEP_OPTICAL 27503
#define IDS_TEST_STEP_BED 27504
#define IDS_TEST_STEP 27501  // the status line: the step's text
HALVO_RESOURCE_FORMAT(IDS_TEST_STEP, "s")
#define IDS_TEST_CRASHED 27499        // the question after a driver crashed the last test
#define IDS_TEST_START 27507          // the question before the test
#define IDS_TEST_NOT_PROFILED 414     // a flatbed that could not be profiled
#define IDS_TEST_FEEDER_SUFFIX 27512  // the new settings: "<scanner> (<suffix>)"
#define IDS_TEST_FLATBED_SUFFIX 27513

// The error sink's texts, by the codes of the protocols.
#define IDS_ERR_GENERAL 27510  // 0, 6 and every code not listed
#define IDS_ERR_MANAGER 27515  // 1 and 5
#define IDS_ERR_NOT_AVAILABLE 27516
#define IDS_ERR_BUSY 27517
#define IDS_ERR_MEMORY 27519
#define IDS_ERR_NO_IMAGE 27520
#define IDS_ERR_RECEIVE 27521   // 9 and 10
#define IDS_ERR_TRANSFER 27522  // 11 to 13
#define IDS_ERR_TRANSFER_MODE 27523
#define IDS_ERR_PIXEL_TYPE 27524
#define IDS_ERR_BIT_DEPTH 27525
#define IDS_ERR_OPEN 27526
