// The export's composing worker with its frame-sized buffers counted: the counting goes in first.
import "./allocations";
import "../../ui/src/export/composeWorker";
