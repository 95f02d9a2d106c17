#ifndef MATCHSTICKS_READ_NUMBER_H
#define MATCHSTICKS_READ_NUMBER_H

#include <cstdint>
#include <istream>

enum class read_status {
    number,       // a whole number, perhaps out of any range the caller accepts
    not_a_number, // text that cannot begin a number; the rest of its line is gone
    end_of_input,
};

// Reads one whole number in decimal into number, after any white space, line
// breaks included.  A number beyond the range of number is read as the nearest
// limit.  The read stops before the first character that cannot continue the
// number, except that digits directly followed by a comma are no number.
read_status read_whole_number(std::istream& in, std::int32_t& number);

#endif
