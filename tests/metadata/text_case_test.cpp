/*
 * Runs one table through CapitalizeText and SentenceCaseText; each row gives an input and both
 * expected results. The rows fix the edge cases: a letter after a digit, apostrophes, a full stop
 * with and without a space, the word i inside and at the end, and accented first letters read from
 * UTF-8.
 */
#include <gtest/gtest.h>

#include "metadata/text_case.h"

namespace {

struct CaseRow {
    const char* in;
    const char* capitalized;
    const char* sentence;
};

TEST(TextCase, CapitalizeAndSentenceCase) {
    const CaseRow rows[] = {
        {"THE FOOL ON THE HILL", "The Fool On The Hill", "The fool on the hill"},
        {"4ever", "4Ever", "4ever"},
        {"don't stop", "Don't Stop", "Don't stop"},
        {"rock'n'roll", "Rock'n'roll", "Rock'n'roll"},
        {"hello world. i am here", "Hello World. I Am Here", "Hello world. I am here"},
        {"Hello. world", "Hello. World", "Hello. world"},
        {"you and i know", "You And I Know", "You and I know"},
        {"you and i", "You And I", "You and i"},
        {"mr.smith", "Mr.Smith", "Mr.Smith"},
        {"élan", "Élan", "Élan"},
        {"à bout", "À Bout", "À bout"},
        {"", "", ""},
    };
    for (const CaseRow& r : rows) {
        EXPECT_EQ(vx::CapitalizeText(QString::fromUtf8(r.in)), QString::fromUtf8(r.capitalized))
            << r.in;
        EXPECT_EQ(vx::SentenceCaseText(QString::fromUtf8(r.in)), QString::fromUtf8(r.sentence))
            << r.in;
    }
}

} // namespace
