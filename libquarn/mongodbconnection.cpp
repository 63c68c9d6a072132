/*
 * Fills in a decoded connection's gaps in place; a port such as -3 passes unchanged.
 */
#include "libquarn/mongodbconnection.h"

namespace libquarn {

void MongoDBConnection::Repair() {
  if (Port == 0) Port = kMongoDBDefaultPort;
  if (!ReplicaMembers) ReplicaMembers.emplace();
  if (!UseSSH) SSHConnection.reset();
  else if (!SSHConnection) SSHConnection.emplace();
}

}  // namespace libquarn
