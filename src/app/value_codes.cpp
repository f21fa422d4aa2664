/*
 * Builds a lookup table of every setting from the code list macros, and finds rows by their code
 * or by their name.
 */
#include "app/value_codes.h"

#include <cstring>
#include <strings.h>

namespace vx {

const std::vector<ValueCodeInfo>& AllValueCodes() {
    // A function-local static is built once on first use, and that build is thread-safe, so every
    // caller gets the same rows in declaration order.
    static const std::vector<ValueCodeInfo> table = [] {
        std::vector<ValueCodeInfo> t;
// Each row macro keeps only the code, the kind, whether it is a drive setting, the meaning, a
// pointer to the code object and the stringified name; defaults and ranges are ignored here.
#define VX_ROW_BOOL(name, code, def, meaning)                                                      \
    t.push_back({code, ValueKind::Bool, false, meaning, &codes::name, #name});
#define VX_ROW_INT(name, code, def, lo, hi, meaning)                                               \
    t.push_back({code, ValueKind::Int, false, meaning, &codes::name, #name});
#define VX_ROW_TEXT(name, code, def, kind, secret, meaning)                                        \
    t.push_back({code, ValueKind::Text, false, meaning, &codes::name, #name});
// For binary rows the kind argument is used directly as the ValueKind member.
#define VX_ROW_BINARY(name, code, kind, meaning)                                                   \
    t.push_back({code, ValueKind::kind, false, meaning, &codes::name, #name});
#define VX_ROW_DRIVE_BOOL(name, code, def, meaning)                                                \
    t.push_back({code, ValueKind::Bool, true, meaning, &codes::name, #name});
#define VX_ROW_DRIVE_INT(name, code, def, lo, hi, meaning)                                         \
    t.push_back({code, ValueKind::Int, true, meaning, &codes::name, #name});
        VX_BOOL_CODES(VX_ROW_BOOL)
        VX_INT_CODES(VX_ROW_INT)
        VX_TEXT_CODES(VX_ROW_TEXT)
        VX_BINARY_CODES(VX_ROW_BINARY)
        VX_DRIVE_BOOL_CODES(VX_ROW_DRIVE_BOOL)
        VX_DRIVE_INT_CODES(VX_ROW_DRIVE_INT)
#undef VX_ROW_BOOL
#undef VX_ROW_INT
#undef VX_ROW_TEXT
#undef VX_ROW_BINARY
#undef VX_ROW_DRIVE_BOOL
#undef VX_ROW_DRIVE_INT
        return t;
    }();
    return table;
}

const ValueCodeInfo* FindValueCode(const char* codeOrName) {
    // Exact, case-sensitive code matches are tried first, then case-insensitive names, so a code
    // wins over a name spelled the same way. The returned pointer points into the static table and
    // stays valid for the rest of the program.
    for (const ValueCodeInfo& row : AllValueCodes())
        if (std::strcmp(row.code, codeOrName) == 0)
            return &row;
    for (const ValueCodeInfo& row : AllValueCodes())
        if (strcasecmp(row.name, codeOrName) == 0)
            return &row;
    return nullptr;
}

} // namespace vx
