#pragma once

namespace platform::sys {

// Names the machine's zone file as the local zone when TZ is unset. Without it the C library looks
// the file up again for every local date and time it works out (each row of a list that shows
// dates), since it cannot know the file did not change; named once, the same file and its rules
// (daylight saving included) are read once. A zone set by the user is left as it is. Call it before
// any thread starts: it changes the environment.
void pinLocalTimeZone();

} // namespace platform::sys
