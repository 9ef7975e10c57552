// Where the track script joins the race tic; no script host yet.
#include "script/script.h"

void script_tic(int32_t) {}
