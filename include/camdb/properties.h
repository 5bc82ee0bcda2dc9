/*
 * camdb/properties.h: the vendor property codes the library answers, one row each.
 *
 * This list is the one place the codes are written down: the library's dispatch is
 * built from it, and the C++ layer (camdb/properties.hpp), the inspector, the
 * benchmarks, the fuzz seeds and the tests read it. A code the list does not hold is
 * refused by both property functions.
 *
 * CAMDB_PROPERTIES(ROW) expands ROW(code, label, answers, modes) once per property,
 * in code order, with nothing between the rows:
 *
 *   code     the property code (the low 16 bits of the code argument)
 *   label    a short label for listings
 *   answers  CAMDB_ANSWERS_DESC when only CDGetDevicePropDesc answers the code,
 *            CAMDB_ANSWERS_BOTH when CDGetDevicePropValue answers it too
 *   modes    the mode values the description tells apart, in parentheses, "()"
 *            for none: every value outside the list (and a null mode, read as 0)
 *            gets the same answer
 *
 * A C89 host can use the first three fields, for example
 *   #define ROW(code, label, answers, modes) {code, label, answers},
 *   static const struct { unsigned code; const char* label; int answers; } rows[] =
 *       {CAMDB_PROPERTIES(ROW)};
 * and a C99 or C++ host the modes as well, through a macro that drops the
 * parentheses: #define UNPAREN(...) __VA_ARGS__, then {-1, UNPAREN modes}.
 *
 * Scripts read the rows with this regular expression (Python syntax), one match per
 * row; the modes are the comma-separated numbers of group 4, in C notation:
 *   ^\s*CAMDB_PROPERTY\((0x[0-9A-F]{4}), "([^"]*)", (CAMDB_ANSWERS_DESC|CAMDB_ANSWERS_BOTH), \(([^()]*)\)\)
 * so each row stays on one line, in exactly that form.
 *
 * Language: C89 and later, C++98 and later.
 */
#ifndef CAMDB_PROPERTIES_H
#define CAMDB_PROPERTIES_H

#define CAMDB_ANSWERS_DESC 1  /* CDGetDevicePropDesc */
#define CAMDB_ANSWERS_VALUE 2 /* CDGetDevicePropValue */
#define CAMDB_ANSWERS_BOTH (CAMDB_ANSWERS_DESC | CAMDB_ANSWERS_VALUE)

/* 0xD00A and 0xD01C: mode 4 picks other lists for some models. 0xD01E: 0x7FFF and
 * 0x7FFE pick its two lists, the values 0xD01D enumerates. 0xD040: 1 and 4 answer,
 * 0 answers a size query only. */
#define CAMDB_PROPERTIES(CAMDB_PROPERTY)                                                 \
    CAMDB_PROPERTY(0x0001, "Fixed value 0001", CAMDB_ANSWERS_BOTH, ())                   \
    CAMDB_PROPERTY(0x5A01, "Fixed value 5A01", CAMDB_ANSWERS_BOTH, ())                   \
    CAMDB_PROPERTY(0x5A02, "Fixed value 5A02", CAMDB_ANSWERS_BOTH, ())                   \
    CAMDB_PROPERTY(0xD00A, "Capture enum D00A", CAMDB_ANSWERS_DESC, (4))                 \
    CAMDB_PROPERTY(0xD00C, "Capture enum D00C", CAMDB_ANSWERS_DESC, ())                  \
    CAMDB_PROPERTY(0xD00D, "Capture constant D00D", CAMDB_ANSWERS_DESC, ())              \
    CAMDB_PROPERTY(0xD010, "Capture enum D010", CAMDB_ANSWERS_DESC, ())                  \
    CAMDB_PROPERTY(0xD011, "Capture enum D011", CAMDB_ANSWERS_DESC, ())                  \
    CAMDB_PROPERTY(0xD012, "Capture enum D012", CAMDB_ANSWERS_DESC, ())                  \
    CAMDB_PROPERTY(0xD013, "Capture enum D013", CAMDB_ANSWERS_DESC, ())                  \
    CAMDB_PROPERTY(0xD01C, "Exposure enum D01C", CAMDB_ANSWERS_DESC, (4))                \
    CAMDB_PROPERTY(0xD01D, "Exposure enum D01D", CAMDB_ANSWERS_DESC, ())                 \
    CAMDB_PROPERTY(0xD01E, "Exposure enum D01E", CAMDB_ANSWERS_DESC, (0x7FFF, 0x7FFE))   \
    CAMDB_PROPERTY(0xD01F, "Exposure enum D01F", CAMDB_ANSWERS_DESC, ())                 \
    CAMDB_PROPERTY(0xD02C, "Image types", CAMDB_ANSWERS_BOTH, ())                        \
    CAMDB_PROPERTY(0xD02D, "Thumbnail area", CAMDB_ANSWERS_BOTH, ())                     \
    CAMDB_PROPERTY(0xD032, "Model name", CAMDB_ANSWERS_BOTH, ())                         \
    CAMDB_PROPERTY(0xD040, "Setting enum D040", CAMDB_ANSWERS_DESC, (1, 4, 0))           \
    CAMDB_PROPERTY(0xD041, "Setting enum D041", CAMDB_ANSWERS_DESC, ())                  \
    CAMDB_PROPERTY(0xD046, "Scalar D046", CAMDB_ANSWERS_BOTH, ())                        \
    CAMDB_PROPERTY(0xD047, "Scalar D047", CAMDB_ANSWERS_BOTH, ())                        \
    CAMDB_PROPERTY(0xD048, "Size estimates", CAMDB_ANSWERS_BOTH, ())                     \
    CAMDB_PROPERTY(0xD049, "Model ID", CAMDB_ANSWERS_BOTH, ())

#endif /* CAMDB_PROPERTIES_H */
