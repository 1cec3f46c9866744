// The resource type of the help-ID tables: a table's name is its dialog's
// template id, its data pairs of 32-bit values {control id, help context id}
// ended by a zero key. Included by .rc files too.
#pragma once
#define HELP_ID_TABLE_TYPE 4096
