// Any bytes as a Scala scale and keyboard mapping (split at the first zero byte),
// as a window's file or a saved session brings them: either refused with a
// reason, or every key mapped to a frequency the voices can play, or to none.

#include "FuzzCommon.h"
#include "tuning/ScalaMapping.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* begin = reinterpret_cast<const char*> (data);
    const auto* split = std::find (begin, begin + size, '\0');
    const std::string scale (begin, split);
    const std::string mapping = split == begin + size ? std::string() : std::string (split + 1, begin + size);

    const auto outcome = ScalaMapping::map (scale, mapping);

    if (! outcome.mapped)
    {
        fuzz::require (! outcome.error.empty(), "a refused scale says why");
        return 0;
    }

    auto sounding = 0;
    for (const auto hertz : outcome.hertz)
    {
        fuzz::require (hertz == 0.0 || (hertz >= ScalaMapping::lowestHertz && hertz <= ScalaMapping::highestHertz),
                       "every key unmapped or at a frequency the voices can play");
        sounding += hertz > 0.0 ? 1 : 0;
    }
    fuzz::require (sounding > 0, "a mapped scale sounds somewhere");
    return 0;
}
