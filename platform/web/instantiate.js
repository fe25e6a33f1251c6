// The WebAssembly from the bytes already inside the page, not fetched from its data: URL, which
// a strict Content-Security-Policy refuses (connect-src) and reports before the fallback.
Module["instantiateWasm"] = function (imports, receive) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function (result) {
    receive(result.instance, result.module);
  }, function (error) {
    readyPromiseReject(error);
  });
  return {};
};
