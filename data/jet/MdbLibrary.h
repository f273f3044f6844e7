#pragma once
// The one place that includes libmdb: glib first (libmdb wraps glib's header inside extern "C").
#include <glib.h>
#include <mdbtools.h>

namespace data::jet {

// Clears the environment variables libmdb reads (MDBOPTS, MDBICONV, MDBPATH); runs once.
void prepareMdbEnvironment();

// While alive, libmdb's own messages on stdout and stderr go to /dev/null; nests harmlessly.
// Held only around calls into libmdb (opening the file, reading a table definition), never
// around anyone else's code: a table scan reads its pages without libmdb.
class QuietOutput {
  public:
    QuietOutput();
    ~QuietOutput();
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

  private:
    int savedOut_ = -1;
    int savedErr_ = -1;
    bool outer_ = false;
};

}  // namespace data::jet
