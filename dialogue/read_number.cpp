#include "read_number.h"

#include <limits>

namespace {

bool followed_by_comma(std::istream& in)
{
    return in.good() && in.peek() == ',';
}

void discard_rest_of_line(std::istream& in)
{
    in.clear(in.rdstate() & ~std::ios::failbit);
    // At the end of the input there is nothing left to discard, and at a
    // terminal a further read would wait for more.
    if (!in.eof()) {
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
}

} // namespace

read_status read_whole_number(std::istream& in, std::int32_t& number)
{
    in >> std::ws;
    if (!in.good()) {
        return read_status::end_of_input;
    }
    in >> number;
    if (in.bad()) {
        return read_status::end_of_input;
    }
    // Extraction fails on digits beyond the range and stores the nearest
    // limit; where no digits came it stores 0.
    const bool beyond_range = in.fail() && number != 0;
    if (beyond_range) {
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
    if (!in.fail() && !followed_by_comma(in)) {
        return read_status::number;
    }
    discard_rest_of_line(in);
    return read_status::not_a_number;
}
