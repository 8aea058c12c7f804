import { useEffect, useRef, useState } from "react";
import { IconRecord } from "../kit/icons";
import { thumbnails } from "./thumbnails";
import { whenVisible } from "./viewport";

export interface RecordingThumbProps {
  id: string;
  url: string | null;
  hover: boolean;
}

// The tile's picture: a skeleton until it has one, the record icon when none can be made, and the
// recording itself playing while the tile is hovered.
export function RecordingThumb({ id, url, hover }: RecordingThumbProps) {
  const box = useRef<HTMLDivElement>(null);
  const [image, setImage] = useState(() => thumbnails.cached(id));
  const [failed, setFailed] = useState(() => thumbnails.hasFailed(id));

  useEffect(() => {
    const element = box.current;
    if (image !== null || failed || !url || !element) return;
    let cancel: () => void = () => undefined;
    const stopWatching = whenVisible(element, () => {
      cancel = thumbnails.request(id, url, (made) => {
        if (made === null) setFailed(true);
        else setImage(made);
      });
    });
    return () => {
      stopWatching();
      cancel();
    };
  }, [id, url, image, failed]);

  return (
    <div ref={box} className="rec-thumb">
      {image !== null ? (
        <img className="rec-thumb-img" src={image} alt="" draggable={false} loading="lazy" decoding="async" />
      ) : failed ? (
        <div className="rec-thumb-failed">
          <IconRecord size={28} />
        </div>
      ) : (
        <div className="rec-thumb-skeleton shimmer" />
      )}
      {hover && url ? <video className="rec-thumb-video" src={url} muted loop autoPlay playsInline /> : null}
    </div>
  );
}
