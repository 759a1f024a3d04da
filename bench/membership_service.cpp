// The fake membership service of the tests on 127.0.0.1 over plain HTTP (which the client accepts
// there), for the member walk: prints its address, then serves the walk's member until it is ended.
// It offers the member no AI, so that practice takes the curriculum's questions as on the student walk.
//   membership_service
#include "bench/walk_member.hpp"
#include "support/fake_cloud_server.hpp"

#include <unistd.h>

#include <iostream>

int main()
{
    using testsupport::FakeCloudServer;
    const FakeCloudServer service(FakeCloudServer::Scheme::http, "",
                                  {benchfixture::WalkMember::username, benchfixture::WalkMember::password, false});
    std::cout << service.endpoint() << std::endl;
    for (;;) pause();
}
