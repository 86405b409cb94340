// The fixture and game-data builders shared by vkxx-tool and the tests live in
// this library; each format adds its own source file beside this one.
