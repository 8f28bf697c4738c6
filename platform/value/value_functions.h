#pragma once

// Every value function of the runtime in one include.
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "platform/value/operators.h"
#include "platform/value/region.h"
#include "platform/value/text_functions.h"
#include "platform/value/variant.h"
