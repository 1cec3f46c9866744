// The TWAIN layer tests' own resources: the version resources from which
// the application identity is read. Each module has one (id
// VS_VERSION_INFO); its texts and numbers are named here, and the .rc files
// and the tests use the names.
#pragma once

// Module: twain_layer_tests.exe (the program's identity: every text set)
#define VER_TESTS_COMPANY "Halvo Test Works"       // CompanyName: the Manufacturer
#define VER_TESTS_PRODUCT "Layer Tests"            // ProductName: the ProductFamily
#define VER_TESTS_DESCRIPTION "TWAIN Layer Tests"  // FileDescription: the ProductName
#define VER_TESTS_VERSION "3.2.17"                 // ProductVersion, read as the next two
#define VER_TESTS_MAJOR 3
#define VER_TESTS_MINOR 2
#define VER_TESTS_BUILD 17
#define VER_TESTS_LANGUAGE 0x0409  // the translation, and the block it names
#define VER_TESTS_CODEPAGE 1252
#define VER_TESTS_BLOCK "040904E4"

// Module: twver8.dll (a bare major version, no company, another translation)
#define VER_EIGHT_PRODUCT "Version Eight"
#define VER_EIGHT_VERSION "8"
#define VER_EIGHT_MAJOR 8
#define VER_EIGHT_LANGUAGE 0x0407
#define VER_EIGHT_CODEPAGE 0x04B0
#define VER_EIGHT_BLOCK "040704B0"
