// The system's one JSON package: exact writer, strict reader, value model and the
// member tables of records. Include this header.
#pragma once

#include "lib/json/name.h"
#include "lib/json/reader.h"
#include "lib/json/record.h"
#include "lib/json/time.h"
#include "lib/json/utf8.h"
#include "lib/json/value.h"
#include "lib/json/writer.h"
