// The connection that HttpServer hands to an upgrade handler (RouteUpgrade): the
// socket or TLS stream after the HTTP request that asked for the upgrade was read,
// that request, and any bytes read past it. A websocket fixture accepts on it, e.g.
//   boost::beast::websocket::stream<boost::asio::ip::tcp::socket&> ws(*c.Plain);
//   ws.accept(*c.Request);
// Only sources that take a connection over include this (Beast is slow to compile).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace tests::support {

struct UpgradeConnection {
  // Exactly one of the two is set.
  boost::asio::ip::tcp::socket* Plain = nullptr;
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket>* TLS = nullptr;
  boost::beast::http::request<boost::beast::http::string_body>* Request = nullptr;
  boost::beast::flat_buffer* Buffer = nullptr;
};

}  // namespace tests::support
