// The suite configuration: the registry value that names the configuration
// directory, the shared INI files in it and the directory keys of
// "halvoapp.ini". Loaded once per process; UI thread only.
#pragma once

// The registry key below "SOFTWARE\Halvo" that names product and version.
// Set before the first load; empty or never set means the value of the
// environment variable HALVO_PRODUCT_KEY, else "Lorantix\8.0". A key has at
// most 244 characters, so that the whole registry key fits a path buffer: a
// longer setting is refused (0, the setting unchanged), and a longer
// environment value makes GetProductKey give null and the load fail with a
// message that names the variable.
int SetProductKey(const char* productKey);
const char* GetProductKey();

// Loads the configuration with messages; 1 when it is loaded.
int InitSharedConfig();
// Loads once; a call after success gives 1 at once, after a failure tries again.
int LoadSharedConfig(int showMessages);
// The "ConfigDir" value; 1 when found. subkey gets the key that was tried
// (empty when the product key was refused).
int QueryRegistryConfigDir(char* dir, int dirSize, char* subkey, int subkeySize);
// out = dir, a backslash when dir lacks one, then fileName. 1 when the whole
// path fits in outSize - 1 characters; 0 with out empty when it does not (a
// cut path would name another file).
int BuildIniPath(const char* dir, const char* fileName, char* out, int outSize);

// The configuration directory with its trailing backslash, cut to outSize - 1
// characters (at a character boundary); the copied length (0 when loading
// failed).
int GetConfigDir(char* out, int outSize);
// Full paths of the shared INI files ("" until loaded).
const char* GetAppIniPath();
const char* GetPrinterIniPath();
const char* GetFontIniPath();

// Directory keys of section "Config", resolved against the configuration
// directory and ending in a separator; a missing key gives the configuration
// directory, a value that does not fit in 259 characters (with a backslash
// added where it lacks one) gives "". Each is read once per process; the
// result is cut to outSize - 1 characters like GetConfigDir's.
int GetCustomDir(char* out, int outSize);
int GetDataDir(char* out, int outSize);
int GetColorDir(char* out, int outSize);
int GetProgramsDir(char* out, int outSize);
int GetConfigDirKey(char* out, int outSize, char* cache, int* cacheLength, int cacheSize,
                    const char* keyName);

// Key UserPalette of section "Configuration" in iniFile, absolute; the
// default is the custom directory's "quelmark.cpl". The length, or 0 with out
// untouched when it does not fit in outSize - 1 characters, is empty, or is
// missing with no custom directory to default to.
int GetUserPalettePath(char* out, int outSize, const char* iniFile);
// Stores the palette path relative to iniFile's directory where possible;
// nonzero when written.
int SetUserPalettePath(const char* palettePath, const char* iniFile);

// Whether the three-dimensional look is on; computed once.
int Is3DLookEnabled();

// Forgets everything loaded, so that one test process can load several
// configurations. Not for the programs.
void ResetSharedConfigForTesting();
