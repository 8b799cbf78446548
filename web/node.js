// Put before the module's code: in node, that code reads its surroundings
// with require and __dirname, which an ES module does not have. In a
// browser both stay unused.
const inNode = typeof process == "object" && typeof process.versions == "object" && !!process.versions.node;
var require = inNode ? (await import("node:module")).createRequire(import.meta.url) : undefined;
var __dirname = inNode ? require("node:path").dirname(require("node:url").fileURLToPath(import.meta.url)) : "";
